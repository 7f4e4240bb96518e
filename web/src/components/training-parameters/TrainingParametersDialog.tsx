import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { Instrument, Key, OctaveReference, PimlowCore, ReferenceSound, TrainingParameters } from '../../core';
import { useLanguage, type TextKey } from '../../i18n';
import { Modal } from '../dialog/Modal';
import './TrainingParametersDialog.css';

const KEYS: Key[] = ['C', 'Db', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B'];
const INSTRUMENTS: [Instrument, TextKey][] = [
  ['piano', 'instrumentPiano'],
  ['guitar', 'instrumentGuitar'],
  ['violin', 'instrumentViolin'],
  ['organ', 'instrumentOrgan'],
];
const REFERENCE_SOUNDS: [ReferenceSound, TextKey][] = [
  ['chord', 'referenceSoundChord'],
  ['tonic', 'referenceSoundTonic'],
  ['none', 'referenceSoundNone'],
];
const VOLUMES = [0.5, 0.75, 1, 1.25, 1.5, 1.75, 2];
const OCTAVE_REFERENCES: OctaveReference[] = ['C3', 'C4'];

export interface TrainingParametersDialogProps {
  core: PimlowCore;
  noteNomenclature: string;
  applied: TrainingParameters;
  onSave(parameters: TrainingParameters): void;
  onClose(): void;
}

// Edits a draft of the applied parameters; only "Save and Exit" hands it back.
export function TrainingParametersDialog({
  core,
  noteNomenclature,
  applied,
  onSave,
  onClose,
}: TrainingParametersDialogProps) {
  const { t } = useLanguage();
  const [draft, setDraft] = useState<TrainingParameters>(() => ({ ...applied }));
  const edit = (change: Partial<TrainingParameters>) => setDraft((current) => ({ ...current, ...change }));
  const volumeList = useRef<HTMLSelectElement>(null);
  // A stored volume outside the list leaves no entry chosen until one is picked.
  useLayoutEffect(() => {
    if (volumeList.current && !VOLUMES.includes(draft.chordVolume)) volumeList.current.selectedIndex = -1;
  });
  const value = (event: Event) => (event.currentTarget as HTMLSelectElement).value;

  return (
    <Modal
      title={t('trainingParameters')}
      onClose={onClose}
      footer={
        <>
          <button type="button" class="btn btn-outline" onClick={onClose}>
            {t('cancel')}
          </button>
          <button
            type="button"
            class="btn btn-primary"
            onClick={() =>
              onSave({
                key: draft.key,
                instrument: draft.instrument,
                chordVolume: draft.chordVolume,
                referenceSound: draft.referenceSound,
                octaveReference: draft.octaveReference,
                playbackScaleOnError: draft.playbackScaleOnError,
              })
            }
          >
            {t('saveAndExit')}
          </button>
        </>
      }
    >
      <div class="parameter-fields">
        <div class="parameter-field">
          <label for="parameter-key">{t('keySelection')}</label>
          <select id="parameter-key" value={draft.key} onChange={(e) => edit({ key: value(e) as Key })}>
            {KEYS.map((key) => (
              <option key={key} value={key}>
                {core.keyLabel(key, noteNomenclature)}
              </option>
            ))}
          </select>
        </div>
        <div class="parameter-field">
          <label for="parameter-instrument">{t('soundInstrument')}</label>
          <select
            id="parameter-instrument"
            value={draft.instrument}
            onChange={(e) => edit({ instrument: value(e) as Instrument })}
          >
            {INSTRUMENTS.map(([instrument, text]) => (
              <option key={instrument} value={instrument}>
                {t(text)}
              </option>
            ))}
          </select>
        </div>
        <div class="parameter-field">
          <label for="parameter-reference">{t('referenceSound')}</label>
          <select
            id="parameter-reference"
            value={draft.referenceSound}
            onChange={(e) => edit({ referenceSound: value(e) as ReferenceSound })}
          >
            {REFERENCE_SOUNDS.map(([sound, text]) => (
              <option key={sound} value={sound}>
                {t(text)}
              </option>
            ))}
          </select>
        </div>
        {draft.referenceSound !== 'none' && (
          <div class="parameter-field">
            <label for="parameter-volume">{t('chordVolume')}</label>
            <select
              id="parameter-volume"
              ref={volumeList}
              value={String(draft.chordVolume)}
              aria-describedby="parameter-volume-help"
              onChange={(e) => edit({ chordVolume: Number(value(e)) })}
            >
              {VOLUMES.map((volume) => (
                <option key={volume} value={String(volume)}>
                  {Math.round(volume * 100)}%
                </option>
              ))}
            </select>
            <p id="parameter-volume-help" class="parameter-help">
              {t('chordVolumeHelp')}
            </p>
          </div>
        )}
        <div class="parameter-field">
          <label for="parameter-octave">{t('octaveReference')}</label>
          <select
            id="parameter-octave"
            value={draft.octaveReference}
            aria-describedby="parameter-octave-help"
            onChange={(e) => edit({ octaveReference: value(e) as OctaveReference })}
          >
            {OCTAVE_REFERENCES.map((reference) => (
              <option key={reference} value={reference}>
                {reference}
              </option>
            ))}
          </select>
          <p id="parameter-octave-help" class="parameter-help">
            {t('octaveReferenceHelp')}
          </p>
        </div>
        <div class="parameter-switch-field">
          <div>
            <span id="parameter-scale-label" class="parameter-switch-label">
              {t('playbackScaleOnError')}
            </span>
            <p id="parameter-scale-help" class="parameter-help">
              {t('playbackScaleOnErrorHelp')}
            </p>
          </div>
          <button
            type="button"
            role="switch"
            class="switch"
            aria-checked={draft.playbackScaleOnError}
            aria-labelledby="parameter-scale-label"
            aria-describedby="parameter-scale-help"
            onClick={() => edit({ playbackScaleOnError: !draft.playbackScaleOnError })}
          >
            <span class="switch-thumb" />
          </button>
        </div>
      </div>
    </Modal>
  );
}
