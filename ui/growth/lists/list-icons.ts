// The icons a list can wear instead of its kind's emoji, stored in `cover` as "icon:{name}".
import Book from '@lucide/svelte/icons/book';
import Briefcase from '@lucide/svelte/icons/briefcase';
import Camera from '@lucide/svelte/icons/camera';
import Dumbbell from '@lucide/svelte/icons/dumbbell';
import Film from '@lucide/svelte/icons/film';
import Gift from '@lucide/svelte/icons/gift';
import Globe from '@lucide/svelte/icons/globe';
import GraduationCap from '@lucide/svelte/icons/graduation-cap';
import Heart from '@lucide/svelte/icons/heart';
import House from '@lucide/svelte/icons/house';
import Leaf from '@lucide/svelte/icons/leaf';
import Map from '@lucide/svelte/icons/map';
import Mountain from '@lucide/svelte/icons/mountain';
import Music from '@lucide/svelte/icons/music';
import Palette from '@lucide/svelte/icons/palette';
import Plane from '@lucide/svelte/icons/plane';
import Star from '@lucide/svelte/icons/star';
import Trophy from '@lucide/svelte/icons/trophy';
import Utensils from '@lucide/svelte/icons/utensils';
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
