// The lint of the page's scripts, its tests and benchmarks: ESLint's recommended rules
// with each file's own globals, run from the source tree's root by `make lint-js`.
import js from '@eslint/js';
import globals from 'globals';

export default [
  {ignores: ['build*/**', 'web/**', '**/node_modules/**']},
  js.configs.recommended,
  {
    linterOptions: {reportUnusedDisableDirectives: 'error'},
    rules: {
      'no-unused-vars': ['error', {args: 'none', caughtErrors: 'none'}],
      'prefer-const': 'error',
      'no-var': 'error',
      eqeqeq: 'error',
    },
  },
  {
    // The page's modules.
    files: ['src/hosts/web/**/*.js'],
    languageOptions: {sourceType: 'module', globals: globals.browser},
  },
  {
    // The machine's side, carried after the module's code in kesh.js, in a worker or on
    // the page, and the service worker: classic scripts.
    files: ['src/hosts/web/machine_side.js', 'src/hosts/web/service-worker.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        ...globals.browser,
        ...globals.worker,
        ...globals.serviceworker,
        KeshMachine: 'readonly',
      },
    },
  },
  {
    // Tests and benchmarks run in Node, with functions that run in the page.
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: {
      sourceType: 'module',
      globals: {...globals.node, ...globals.browser, KeshPage: 'readonly'},
    },
  },
];
