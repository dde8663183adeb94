import type { SiteFeatures } from './store';

/** What the server says about itself; absent without a server (every feature on). */
export interface SiteInfo {
  features?: SiteFeatures;
  maintenance?: { on?: boolean; message?: string };
  announcement?: { on?: boolean; text?: string; where?: string; tone?: string; link?: string };
}
