// @vitest-environment happy-dom
import { cleanup, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { loadCore, type PimlowCore, type TrainingParameters } from '../../src/core';
import { LessonMenu, type LessonMenuProps } from '../../src/components/lesson-menu/LessonMenu';
import { LanguageSwitch, renderWithLanguage } from '../screens/renderWithLanguage';

let core: PimlowCore;
let applied: TrainingParameters;
beforeAll(async () => {
  core = await loadCore();
  const { mode: _mode, octaves: _octaves, ...parameters } = core.loadSettingsRecord(null);
  // The dialog always hands back the number of notes: 1 is how single notes come back from melodies.
  applied = { ...parameters, notesPerExercise: 1 };
});
afterEach(cleanup);

function renderMenu(overrides: Partial<LessonMenuProps> = {}) {
  const onSelectLesson = vi.fn();
  const onChangeTrainingParameters = vi.fn();
  renderWithLanguage(
    <>
      <LanguageSwitch />
      <LessonMenu
        core={core}
        selectedLevel={1}
        selectedLesson={2}
        onSelectLesson={onSelectLesson}
        noteNomenclature="latin"
        trainingParameters={applied}
        onChangeTrainingParameters={onChangeTrainingParameters}
        loggedIn={false}
        masteredLessons={[]}
        {...overrides}
      />
    </>,
  );
  return { onSelectLesson, onChangeTrainingParameters };
}

describe('lesson menu', () => {
  it('signed out: every lesson selectable, no lock, only the selected level expanded', () => {
    const { onSelectLesson } = renderMenu();
    expect(document.querySelectorAll('.lock-icon')).toHaveLength(0);
    const headers = screen.getAllByRole('button', { expanded: true });
    expect(headers.map((h) => h.textContent)).toEqual(['Level 1 — Major']);
    fireEvent.click(screen.getByRole('button', { name: 'Level 2 — Minor' }));
    fireEvent.click(screen.getByRole('button', { name: 'Lesson 3: Do, Mi♭, Fa, Sol, La♭, Si♭, Do' }));
    expect(onSelectLesson).toHaveBeenCalledWith(2, 3);
    expect(screen.getByRole('button', { name: 'Lesson 2: Do, Mi, Fa, Sol, Do' }).getAttribute('aria-current')).toBe(
      'true',
    );
  });

  it('signed in: locked lessons carry the lock and the tooltip and ignore clicks', () => {
    const { onSelectLesson } = renderMenu({ loggedIn: true, masteredLessons: ['1-1'] });
    const lesson3 = screen.getByRole('button', { name: /^Lesson 3:/ });
    expect(lesson3.getAttribute('aria-disabled')).toBe('true');
    expect(lesson3.getAttribute('title')).toBe('Locked — master the previous lesson first');
    fireEvent.click(lesson3);
    expect(onSelectLesson).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: /^Lesson 2:/ }));
    expect(onSelectLesson).toHaveBeenCalledWith(1, 2);
    // Levels 2 to 5 start locked: their headers carry a lock.
    expect(document.querySelectorAll('.level-header .lock-icon')).toHaveLength(4);
  });
});

describe('training parameters dialog', () => {
  const open = () => fireEvent.click(screen.getByRole('button', { name: 'Training Parameters' }));
  const dialog = () => screen.getByRole('dialog', { name: 'Training Parameters' });
  const select = (label: string) => within(dialog()).getByLabelText(label) as HTMLSelectElement;

  it('Save and Exit hands back the edited fields', () => {
    const { onChangeTrainingParameters } = renderMenu();
    open();
    fireEvent.change(select('Key'), { target: { value: 'D' } });
    fireEvent.change(select('Sound Instrument'), { target: { value: 'organ' } });
    fireEvent.click(within(dialog()).getByRole('switch', { name: 'Playback Scale on Error' }));
    fireEvent.click(screen.getByRole('button', { name: 'Save and Exit' }));
    expect(onChangeTrainingParameters).toHaveBeenCalledWith({
      ...applied,
      key: 'D',
      instrument: 'organ',
      playbackScaleOnError: !applied.playbackScaleOnError,
    });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('offers a random key, the cadence with its volume, resolution to Do and the weak notes', () => {
    const { onChangeTrainingParameters } = renderMenu({ trainingParameters: { ...applied, key: 'D' } });
    open();
    const keys = Array.from(select('Key').options).map((option) => option.text);
    expect(keys.at(-1)).toBe('Random key each exercise');
    fireEvent.change(select('Key'), { target: { value: 'random' } });
    fireEvent.change(select('Reference Sound'), { target: { value: 'cadence' } });
    expect(select('Reference Sound').selectedOptions[0]!.text).toBe('Cadence (I–IV–V–I)');
    expect(select('Reference Sound Volume')).toBeTruthy();
    for (const name of ['Resolve to Do after each answer', 'Focus on my weak notes']) {
      const toggle = within(dialog()).getByRole('switch', { name });
      expect(toggle.getAttribute('aria-checked')).toBe('false');
      fireEvent.click(toggle);
      expect(toggle.getAttribute('aria-checked')).toBe('true');
    }
    fireEvent.click(screen.getByRole('button', { name: 'Save and Exit' }));
    // The fixed key stays for when the random one is given up.
    const saved = { ...applied, key: 'D', referenceSound: 'cadence', resolveToDo: true, focusOnWeakNotes: true };
    expect(onChangeTrainingParameters).toHaveBeenLastCalledWith({ ...saved, randomKey: true });

    cleanup();
    const again = renderMenu({ trainingParameters: { ...applied, key: 'D', randomKey: true } });
    open();
    expect(select('Key').value).toBe('random');
    fireEvent.change(select('Key'), { target: { value: 'E' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save and Exit' }));
    expect(again.onChangeTrainingParameters).toHaveBeenLastCalledWith({ ...applied, key: 'E', randomKey: false });
  });

  it('offers one to five notes per exercise, shows the stored number and hands the new one back', () => {
    const { onChangeTrainingParameters } = renderMenu({ trainingParameters: { ...applied, notesPerExercise: 3 } });
    open();
    expect(Array.from(select('Notes per exercise').options).map((o) => o.text)).toEqual(['1', '2', '3', '4', '5']);
    expect(select('Notes per exercise').value).toBe('3');
    fireEvent.change(select('Notes per exercise'), { target: { value: '5' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save and Exit' }));
    expect(onChangeTrainingParameters).toHaveBeenLastCalledWith({ ...applied, notesPerExercise: 5 });

    // A record of single notes has no number: the list shows 1, and 1 is handed back.
    cleanup();
    const { notesPerExercise: _notes, ...single } = applied;
    const again = renderMenu({ trainingParameters: single });
    open();
    expect(select('Notes per exercise').value).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: 'Save and Exit' }));
    expect(again.onChangeTrainingParameters).toHaveBeenLastCalledWith({ ...single, notesPerExercise: 1 });
  });

  it.each(['Cancel', 'Escape', 'backdrop'])('%s drops the draft', (how) => {
    const { onChangeTrainingParameters } = renderMenu();
    open();
    fireEvent.change(select('Key'), { target: { value: 'E' } });
    if (how === 'Cancel') fireEvent.click(within(dialog()).getByRole('button', { name: 'Cancel' }));
    else if (how === 'Escape') fireEvent.keyDown(document, { key: 'Escape' });
    else fireEvent.mouseDown(screen.getByTestId('modal-backdrop'));
    expect(screen.queryByRole('dialog')).toBeNull();
    open();
    expect(select('Key').value).toBe(applied.key);
    expect(onChangeTrainingParameters).not.toHaveBeenCalled();
  });

  it('No Sound hides the volume list; Chord brings it back with the draft volume', () => {
    renderMenu({ trainingParameters: { ...applied, chordVolume: 1.5 } });
    open();
    expect(select('Reference Sound Volume').value).toBe('1.5');
    fireEvent.change(select('Reference Sound'), { target: { value: 'none' } });
    expect(within(dialog()).queryByLabelText('Reference Sound Volume')).toBeNull();
    fireEvent.change(select('Reference Sound'), { target: { value: 'chord' } });
    expect(select('Reference Sound Volume').value).toBe('1.5');
  });

  it('has one "Cancel": the close control is "Close", in the language of the moment', () => {
    renderMenu();
    open();
    expect(within(dialog()).getAllByRole('button', { name: 'Cancel' })).toHaveLength(1);
    expect(within(dialog()).getAllByRole('button', { name: 'Close' })).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'switch to it' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Chiudi' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a stored volume outside the list leaves no entry chosen', () => {
    renderMenu({ trainingParameters: { ...applied, chordVolume: 3 } });
    open();
    expect(select('Reference Sound Volume').selectedIndex).toBe(-1);
  });
});

describe('focus', () => {
  it('the dialog takes the focus, keeps Tab inside and gives it back on close', () => {
    renderMenu();
    const opener = screen.getByRole('button', { name: 'Training Parameters' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog');
    expect(dialog.contains(document.activeElement)).toBe(true);
    const saveButton = within(dialog).getByRole('button', { name: 'Save and Exit' });
    saveButton.focus();
    fireEvent.keyDown(document, { key: 'Tab' });
    expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Close' }));
    fireEvent.keyDown(document, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(saveButton);
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});
