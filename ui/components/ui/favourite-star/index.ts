export { default as FavouriteStar } from './FavouriteStar.svelte';
