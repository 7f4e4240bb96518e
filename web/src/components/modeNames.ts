import type { Mode } from '../core';
import type { TextKey } from '../i18n';

// The catalogue's name of each chord type.
export const MODE_NAME_KEYS: Record<Mode, TextKey> = {
  major: 'chordModeMajor',
  minor: 'chordModeMinor',
  dominant7: 'chordModeDominant7',
  diminished: 'chordModeDiminished',
  augmented: 'chordModeAugmented',
};
