export { LANGUAGES, catalogue, type Lang, type TextKey } from './catalogue';
export {
  LANGUAGE_KEY,
  LanguageProvider,
  isLang,
  readStoredLanguage,
  useLanguage,
  type LanguageContextValue,
  type LanguageProviderProps,
} from './language';
export { fillPlaceholders, placeholdersOf } from './placeholders';
export { masteryFigures } from './masteryFigures';
export { assignmentFigures } from './assignmentFigures';
export { failureOf, failureText, requestFigures, useFailureText, type Failure } from './requestErrors';
export { LOCALES, NO_VALUE, formatsFor, useFormat, type Formats } from './format';
