export { PracticeScreen, type PracticeScreenProps } from './PracticeScreen';
