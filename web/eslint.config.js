// The interface's lint step: the rules of hooks, as Preact's hooks follow React's: called in the same
// order at every render, and effects and callbacks that name every value they use. Formatting is
// Prettier's and types are the compiler's. The plugin's other rules model the React Compiler, which
// does not know Preact's hooks (it takes every ref from `preact/hooks` for a frozen value).
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'src/core/pimlow-core.mjs'] },
  {
    files: ['src/**/*.{ts,tsx}', 'tests/**/*.{ts,tsx}'],
    languageOptions: { parser: tseslint.parser },
    plugins: { 'react-hooks': reactHooks },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
);
