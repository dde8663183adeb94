/** The product version, from the root CMakeLists.txt's project() line (vite.config.ts). */
declare const __VANTLE_VERSION__: string;
/** The default server address (vite.config.ts: $VANTLE_SERVER_URL, else the local vantle-server). */
declare const __VANTLE_SERVER_URL__: string;
/** The release feed's address (vite.config.ts: $VANTLE_RELEASE_FEED_URL, else none). */
declare const __VANTLE_RELEASE_FEED_URL__: string;
