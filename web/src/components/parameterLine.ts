import type { Key, Mode, PimlowCore } from '../core';
import type { TextKey } from '../i18n';

export interface ParameterLineValues {
  // None while the key is drawn at random and no exercise has drawn one.
  key: Key | null;
  mode: Mode;
  octaves: 1 | 3 | 5 | 'all';
}

// "Key: Re · Mode: Minor · Number of Octaves: 3"
export function parameterLine(
  core: PimlowCore,
  t: (key: TextKey) => string,
  nomenclature: string,
  { key, mode, octaves }: ParameterLineValues,
): string {
  return [
    `${t('keySelection')}: ${key === null ? t('keyRandom') : core.keyLabel(key, nomenclature)}`,
    `${t('modeSelection')}: ${t(core.modeTextKey(mode))}`,
    `${t('numberOfOctaves')}: ${octaves === 'all' ? t('octavesAll') : octaves}`,
  ].join(' · ');
}
