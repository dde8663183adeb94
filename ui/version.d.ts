/** The product version, from the root CMakeLists.txt's project() line (vite.config.ts). */
declare const __VANTLE_VERSION__: string;
