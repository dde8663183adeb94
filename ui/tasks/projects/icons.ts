// The project icon set: a stable key stored on the project, a label for the picker
// and extra words the picker's search matches.
import {
  Baby,
  Bug,
  Briefcase,
  Brush,
  Building2,
  Calendar,
  Camera,
  Car,
  ChartColumn,
  ListChecks,
  Cloud,
  Code,
  Coffee,
  Database,
  Dumbbell,
  Film,
  FlaskConical,
  Flag,
  Folder,
  Gamepad2,
  Gift,
  Globe,
  GraduationCap,
  Heart,
  House,
  Leaf,
  Lightbulb,
  Mail,
  Map as MapIcon,
  Megaphone,
  MessageCircle,
  Monitor,
  Mountain,
  Music,
  Palette,
  PawPrint,
  Plane,
  Rocket,
  Server,
  Shield,
  ShoppingCart,
  Smartphone,
  Sparkles,
  Star,
  Store,
  Target,
  Trophy,
  Tv,
  Users,
  Utensils,
  BookOpen,
  Wallet,
  Wrench,
  Zap,
} from '@lucide/svelte';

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
