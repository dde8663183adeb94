// Joins class values the way the class attribute does, and lets a later Tailwind class
// override an earlier one of the same kind, so a caller's class wins over a wrapper's.
import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
