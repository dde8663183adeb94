// The small celebration at a check button when a task or a daily goal is done: a ring
// that grows and fades and a few dots (ten unless asked) that fly outward. Drawn on the
// page, not inside the row, so the row can fade or leave the list while it plays.

export function prefersReducedMotion(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
}

export function burstAt(anchor: Element, dots = 10): void {
  const box = anchor.getBoundingClientRect();
  const layer = document.createElement('div');
  layer.setAttribute('aria-hidden', 'true');
  layer.className = 'pointer-events-none fixed z-[60]';
  layer.style.left = `${box.left + box.width / 2}px`;
  layer.style.top = `${box.top + box.height / 2}px`;

  const size = Math.max(box.width, 12);
  const ring = document.createElement('span');
  ring.className = 'absolute rounded-full border-2 border-primary';
  Object.assign(ring.style, {
    width: `${size}px`,
    height: `${size}px`,
    left: `${-size / 2}px`,
    top: `${-size / 2}px`,
  });
  layer.append(ring);
  ring.animate(
    [
      { transform: 'scale(1)', opacity: 0.9 },
      { transform: 'scale(2.6)', opacity: 0 },
    ],
    { duration: 480, easing: 'cubic-bezier(0.2, 0.6, 0.3, 1)', fill: 'forwards' },
  );

  for (let i = 0; i < dots; i++) {
    const angle = (i / dots) * Math.PI * 2 + Math.random() * 0.4;
    const distance = 18 + Math.random() * 16;
    const dot = document.createElement('span');
    dot.className = `absolute size-1.5 rounded-full ${i % 2 ? 'bg-primary' : 'bg-chart-4'}`;
    Object.assign(dot.style, { left: '-3px', top: '-3px' });
    layer.append(dot);
    dot.animate(
      [
        { transform: 'translate(0, 0) scale(1)', opacity: 1 },
        {
          transform: `translate(${Math.cos(angle) * distance}px, ${Math.sin(angle) * distance}px) scale(0.4)`,
          opacity: 0,
        },
      ],
      {
        duration: 520 + Math.random() * 180,
        easing: 'cubic-bezier(0.1, 0.7, 0.3, 1)',
        fill: 'forwards',
      },
    );
  }

  document.body.append(layer);
  setTimeout(() => layer.remove(), 800);
}
