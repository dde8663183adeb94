// The icons a list can wear instead of its kind's emoji, stored in `cover` as "icon:{name}".
import {
  Book,
  Briefcase,
  Camera,
  Dumbbell,
  Film,
  Gift,
  Globe,
  GraduationCap,
  Heart,
  House,
  Leaf,
  Map,
  Mountain,
  Music,
  Palette,
  Plane,
  Star,
  Trophy,
  Utensils,
} from '@lucide/svelte';
import type { Component } from 'svelte';

export const LIST_ICONS: readonly { name: string; label: string; icon: Component }[] = [
  { name: 'star', label: 'Star', icon: Star },
  { name: 'heart', label: 'Heart', icon: Heart },
  { name: 'plane', label: 'Plane', icon: Plane },
  { name: 'globe', label: 'Globe', icon: Globe },
  { name: 'map', label: 'Map', icon: Map },
  { name: 'mountain', label: 'Mountain', icon: Mountain },
  { name: 'book', label: 'Book', icon: Book },
  { name: 'graduation-cap', label: 'Graduation cap', icon: GraduationCap },
  { name: 'film', label: 'Film', icon: Film },
  { name: 'music', label: 'Music', icon: Music },
  { name: 'camera', label: 'Camera', icon: Camera },
  { name: 'palette', label: 'Palette', icon: Palette },
  { name: 'dumbbell', label: 'Dumbbell', icon: Dumbbell },
  { name: 'leaf', label: 'Leaf', icon: Leaf },
  { name: 'utensils', label: 'Cutlery', icon: Utensils },
  { name: 'house', label: 'House', icon: House },
  { name: 'briefcase', label: 'Briefcase', icon: Briefcase },
  { name: 'gift', label: 'Gift', icon: Gift },
  { name: 'trophy', label: 'Trophy', icon: Trophy },
];

/** The picked icon of a list's cover, or undefined when it keeps its kind's emoji. */
export function listIcon(cover: string | null | undefined) {
  if (!cover?.startsWith('icon:')) return undefined;
  const name = cover.slice('icon:'.length);
  return LIST_ICONS.find((i) => i.name === name);
}

export const iconCover = (name: string | null) => (name ? `icon:${name}` : null);
