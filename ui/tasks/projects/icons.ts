// The project icon set: a stable key stored on the project, a label for the picker
// and extra words the picker's search matches.
import Baby from '@lucide/svelte/icons/baby';
import Bug from '@lucide/svelte/icons/bug';
import Briefcase from '@lucide/svelte/icons/briefcase';
import Brush from '@lucide/svelte/icons/brush';
import Building2 from '@lucide/svelte/icons/building-2';
import Calendar from '@lucide/svelte/icons/calendar';
import Camera from '@lucide/svelte/icons/camera';
import Car from '@lucide/svelte/icons/car';
import ChartColumn from '@lucide/svelte/icons/chart-column';
import ListChecks from '@lucide/svelte/icons/list-checks';
import Cloud from '@lucide/svelte/icons/cloud';
import Code from '@lucide/svelte/icons/code';
import Coffee from '@lucide/svelte/icons/coffee';
import Database from '@lucide/svelte/icons/database';
import Dumbbell from '@lucide/svelte/icons/dumbbell';
import Film from '@lucide/svelte/icons/film';
import FlaskConical from '@lucide/svelte/icons/flask-conical';
import Flag from '@lucide/svelte/icons/flag';
import Folder from '@lucide/svelte/icons/folder';
import Gamepad2 from '@lucide/svelte/icons/gamepad-2';
import Gift from '@lucide/svelte/icons/gift';
import Globe from '@lucide/svelte/icons/globe';
import GraduationCap from '@lucide/svelte/icons/graduation-cap';
import Heart from '@lucide/svelte/icons/heart';
import House from '@lucide/svelte/icons/house';
import Leaf from '@lucide/svelte/icons/leaf';
import Lightbulb from '@lucide/svelte/icons/lightbulb';
import Mail from '@lucide/svelte/icons/mail';
import MapIcon from '@lucide/svelte/icons/map';
import Megaphone from '@lucide/svelte/icons/megaphone';
import MessageCircle from '@lucide/svelte/icons/message-circle';
import Monitor from '@lucide/svelte/icons/monitor';
import Mountain from '@lucide/svelte/icons/mountain';
import Music from '@lucide/svelte/icons/music';
import Palette from '@lucide/svelte/icons/palette';
import PawPrint from '@lucide/svelte/icons/paw-print';
import Plane from '@lucide/svelte/icons/plane';
import Rocket from '@lucide/svelte/icons/rocket';
import Server from '@lucide/svelte/icons/server';
import Shield from '@lucide/svelte/icons/shield';
import ShoppingCart from '@lucide/svelte/icons/shopping-cart';
import Smartphone from '@lucide/svelte/icons/smartphone';
import Sparkles from '@lucide/svelte/icons/sparkles';
import Star from '@lucide/svelte/icons/star';
import Store from '@lucide/svelte/icons/store';
import Target from '@lucide/svelte/icons/target';
import Trophy from '@lucide/svelte/icons/trophy';
import Tv from '@lucide/svelte/icons/tv';
import Users from '@lucide/svelte/icons/users';
import Utensils from '@lucide/svelte/icons/utensils';
import BookOpen from '@lucide/svelte/icons/book-open';
import Wallet from '@lucide/svelte/icons/wallet';
import Wrench from '@lucide/svelte/icons/wrench';
import Zap from '@lucide/svelte/icons/zap';

export type IconComponent = typeof Folder;

export interface ProjectIcon {
  key: string;
  label: string;
  /** Extra words the search matches, separated by blanks. */
  words: string;
  icon: IconComponent;
}

const entry = (key: string, label: string, words: string, icon: IconComponent): ProjectIcon => ({
  key,
  label,
  words,
  icon,
});

export const PROJECT_ICONS: readonly ProjectIcon[] = [
  entry('folder', 'Folder', 'files general', Folder),
  entry('briefcase', 'Work', 'job office business', Briefcase),
  entry('rocket', 'Rocket', 'launch startup ship', Rocket),
  entry('code', 'Code', 'programming software developer', Code),
  entry('bug', 'Bug', 'issue defect error fix', Bug),
  entry('globe', 'Website', 'web internet world site', Globe),
  entry('smartphone', 'Mobile app', 'phone ios android', Smartphone),
  entry('monitor', 'Desktop', 'computer screen pc', Monitor),
  entry('server', 'Server', 'backend hosting infrastructure', Server),
  entry('database', 'Database', 'data storage sql', Database),
  entry('cloud', 'Cloud', 'online sync hosting', Cloud),
  entry('shield', 'Security', 'privacy safety protect', Shield),
  entry('palette', 'Design', 'colours ui art', Palette),
  entry('brush', 'Creative', 'art paint drawing', Brush),
  entry('camera', 'Photos', 'photography pictures', Camera),
  entry('film', 'Video', 'movie cinema editing', Film),
  entry('tv', 'Shows', 'television series watch', Tv),
  entry('music', 'Music', 'songs band audio', Music),
  entry('book', 'Reading', 'books library novel', BookOpen),
  entry('graduation', 'Learning', 'school study course exam', GraduationCap),
  entry('lightbulb', 'Ideas', 'brainstorm inspiration thoughts', Lightbulb),
  entry('target', 'Goals', 'aim objective focus', Target),
  entry('trophy', 'Achievements', 'win award success', Trophy),
  entry('flag', 'Milestone', 'deadline checkpoint', Flag),
  entry('star', 'Favourite', 'important special', Star),
  entry('sparkles', 'Dreams', 'wishes magic vision', Sparkles),
  entry('zap', 'Quick wins', 'fast energy small', Zap),
  entry('checklist', 'Checklist', 'todo list tasks', ListChecks),
  entry('heart', 'Health', 'wellbeing love care', Heart),
  entry('dumbbell', 'Fitness', 'gym sport exercise workout', Dumbbell),
  entry('leaf', 'Nature', 'garden plants green', Leaf),
  entry('mountain', 'Adventure', 'hiking outdoors climb', Mountain),
  entry('plane', 'Travel', 'trip holiday flight vacation', Plane),
  entry('car', 'Car', 'vehicle driving transport', Car),
  entry('map', 'Places', 'location maps city', MapIcon),
  entry('home', 'Home', 'house family household', House),
  entry('building', 'Company', 'office corporate organisation', Building2),
  entry('store', 'Shop', 'retail business shop', Store),
  entry('cart', 'Shopping', 'groceries buy errands', ShoppingCart),
  entry('wallet', 'Money', 'finance budget bills', Wallet),
  entry('chart', 'Analytics', 'stats metrics reports data', ChartColumn),
  entry('megaphone', 'Marketing', 'promotion campaign announce', Megaphone),
  entry('mail', 'Email', 'inbox letters newsletter', Mail),
  entry('message', 'Chat', 'messages conversation talk', MessageCircle),
  entry('users', 'Team', 'people group friends', Users),
  entry('calendar', 'Events', 'dates schedule meetings', Calendar),
  entry('utensils', 'Food', 'cooking recipes meals kitchen', Utensils),
  entry('coffee', 'Coffee', 'cafe break drinks', Coffee),
  entry('gamepad', 'Games', 'gaming play fun', Gamepad2),
  entry('gift', 'Gifts', 'presents birthday christmas', Gift),
  entry('wrench', 'Maintenance', 'repair tools fix diy', Wrench),
  entry('flask', 'Research', 'science lab experiment', FlaskConical),
  entry('paw', 'Pets', 'dog cat animals', PawPrint),
  entry('baby', 'Kids', 'children family parenting', Baby),
];

const BY_KEY = new Map(PROJECT_ICONS.map((i) => [i.key, i]));

/** The icon stored under a key; none for an unknown or missing key. */
export function iconByKey(key: string | null | undefined): ProjectIcon | undefined {
  return key ? BY_KEY.get(key) : undefined;
}

/** Icons whose key, label or search words contain the query (ignoring case), in set order. */
export function searchIcons(query: string): ProjectIcon[] {
  const needle = query.trim().toLowerCase();
  if (!needle) return [...PROJECT_ICONS];
  return PROJECT_ICONS.filter((i) =>
    [i.key, i.label, i.words].some((text) => text.toLowerCase().includes(needle)),
  );
}
