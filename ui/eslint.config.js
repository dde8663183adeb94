import js from '@eslint/js';
import prettier from 'eslint-config-prettier';
import svelte from 'eslint-plugin-svelte';
import globals from 'globals';
import ts from 'typescript-eslint';
import svelteConfig from './svelte.config.js';

// Imports run one way: app/ → tasks/, growth/, team/ → components/ → data/. Each folder
// may not import the folders above it (type-only imports included), nor a feature
// folder its sibling features. Views reach the app through data/app-context.ts.
const ORDER = 'imports run app/ → tasks/, growth/, team/ → components/ → data/';
const FEATURES = ['tasks', 'growth', 'team'];

// The icon library's index loads every one of its thousands of icons wherever it is not
// tree-shaken (each unit-test file), so each icon is imported from its own file.
const ICON_INDEX = {
  name: '@lucide/svelte',
  message: "import each icon from its own file: '@lucide/svelte/icons/NAME'.",
};

/**
 * A no-restricted-imports setting that refuses relative imports of the given folders.
 * @param {string[]} folders
 * @param {string} why
 * @returns {import('eslint').Linter.RuleEntry}
 */
function refuse(folders, why) {
  return [
    'error',
    {
      paths: [ICON_INDEX],
      patterns: folders.map((folder) => ({
        regex: `^(\\.\\./)+${folder}(/|$)`,
        message: `${why} (${ORDER}).`,
      })),
    },
  ];
}

const layers = [
  {
    files: ['data/**/*.{ts,svelte}'],
    rules: {
      'no-restricted-imports': refuse(
        ['app', ...FEATURES, 'components'],
        'data/ is the bottom layer and imports nothing above it',
      ),
    },
  },
  {
    files: ['components/**/*.{ts,svelte}'],
    rules: {
      'no-restricted-imports': refuse(['app', ...FEATURES], 'components/ import only data/'),
    },
  },
  ...FEATURES.map((feature) => ({
    files: [`${feature}/**/*.{ts,svelte}`],
    rules: {
      'no-restricted-imports': refuse(
        ['app', ...FEATURES.filter((f) => f !== feature)],
        `${feature}/ imports only data/ and components/; it reaches the app through data/app-context.ts`,
      ),
    },
  })),
  // A feature's tests may build the real app context around the feature they test.
  ...FEATURES.map((feature) => ({
    files: [`${feature}/**/*.test.ts`],
    rules: {
      'no-restricted-imports': refuse(
        FEATURES.filter((f) => f !== feature),
        `${feature}/ does not import its sibling features`,
      ),
    },
  })),
];

export default ts.config(
  { ignores: ['dist/', 'node_modules/'] },
  js.configs.recommended,
  ...ts.configs.recommended,
  ...svelte.configs.recommended,
  prettier,
  ...svelte.configs.prettier,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
  },
  {
    files: ['**/*.svelte', '**/*.svelte.ts'],
    languageOptions: {
      parserOptions: {
        projectService: true,
        extraFileExtensions: ['.svelte'],
        parser: ts.parser,
        svelteConfig,
      },
    },
  },
  {
    rules: {
      'no-restricted-imports': ['error', { paths: [ICON_INDEX] }],
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_' },
      ],
    },
  },
  ...layers,
);
