import { ChevronDown, ChevronRight, Lock, Menu, Settings } from 'lucide-preact';
import { useState } from 'preact/hooks';
import type { Key, PimlowCore, TrainingParameters } from '../../core';
import { useMediaQuery } from '../../hooks/useMediaQuery';
import { useLanguage } from '../../i18n';
import { SidePanel } from '../side-panel/SidePanel';
import { TrainingParametersDialog } from '../training-parameters/TrainingParametersDialog';
import '../button/button.css';
import './LessonMenu.css';

// The curriculum's extent: five levels, one per chord type, of six lessons each.
// Numbers 1…count, for the curriculum's levels and lessons.
const upTo = (count: number) => Array.from({ length: count }, (_, i) => i + 1);

export interface LessonMenuProps {
  core: PimlowCore;
  selectedLevel: number;
  selectedLesson: number;
  onSelectLesson(level: number, lesson: number): void;
  noteNomenclature: string;
  trainingParameters: TrainingParameters;
  // The key the lesson lines name their notes in, when not the parameter's (a key drawn at random).
  labelKey?: Key;
  onChangeTrainingParameters(parameters: TrainingParameters): void;
  loggedIn: boolean;
  masteredLessons: string[];
}

export function LessonMenu(props: LessonMenuProps) {
  const { t } = useLanguage();
  const wide = useMediaQuery('(min-width: 768px)');
  const [expanded, setExpanded] = useState(() => new Set([props.selectedLevel]));
  const [dialogOpen, setDialogOpen] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);

  const toggle = (level: number) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(level)) next.add(level);
      return next;
    });
  const levels = (
    <LevelList
      {...props}
      expanded={expanded}
      onToggle={toggle}
      onSelect={(level, lesson) => {
        setPanelOpen(false);
        props.onSelectLesson(level, lesson);
      }}
    />
  );
  const parametersButton = (
    <button type="button" class="training-parameters-button" aria-haspopup="dialog" onClick={() => setDialogOpen(true)}>
      <Settings size={16} aria-hidden="true" />
      {t('trainingParameters')}
    </button>
  );

  return (
    <nav class={wide ? 'lesson-menu' : 'lesson-menu lesson-menu-narrow'} aria-label={`${t('level')} ${t('lesson')}`}>
      {parametersButton}
      {wide ? (
        levels
      ) : (
        <button
          type="button"
          class="btn btn-primary lesson-position-button"
          aria-haspopup="dialog"
          onClick={() => setPanelOpen(true)}
        >
          <Menu size={16} aria-hidden="true" />
          {t('level')} {props.selectedLevel} — {t('lesson')} {props.selectedLesson}
        </button>
      )}
      {!wide && panelOpen && (
        <SidePanel title={`${t('level')} ${t('lesson')}`} onClose={() => setPanelOpen(false)}>
          {levels}
        </SidePanel>
      )}
      {dialogOpen && (
        <TrainingParametersDialog
          core={props.core}
          noteNomenclature={props.noteNomenclature}
          applied={props.trainingParameters}
          onSave={(parameters) => {
            setDialogOpen(false);
            props.onChangeTrainingParameters(parameters);
          }}
          onClose={() => setDialogOpen(false)}
        />
      )}
    </nav>
  );
}

interface LevelListProps extends LessonMenuProps {
  expanded: Set<number>;
  onToggle(level: number): void;
  onSelect(level: number, lesson: number): void;
}

function LevelList(props: LevelListProps) {
  const { t } = useLanguage();
  const { core, loggedIn, masteredLessons } = props;
  const unlocked = (level: number, lesson: number) => core.isLessonUnlocked(level, lesson, loggedIn, masteredLessons);

  return (
    <div class="level-list">
      {upTo(core.levelCount).map((level) => {
        const mode = core.modeForLevel(level);
        const open = props.expanded.has(level);
        const selected = level === props.selectedLevel;
        const lessonsId = `level-${level}-lessons`;
        return (
          <div class="level-box" key={level}>
            <button
              type="button"
              class={`level-header${selected ? ' level-header-selected' : ''}`}
              aria-expanded={open}
              aria-controls={lessonsId}
              onClick={() => props.onToggle(level)}
            >
              {!unlocked(level, 1) && <Lock size={14} class="lock-icon" aria-hidden="true" />}
              <span class="level-name">
                {t('level')} {level} — {t(core.modeTextKey(mode))}
              </span>
              {open ? (
                <ChevronDown size={16} class="chevron" aria-hidden="true" />
              ) : (
                <ChevronRight size={16} class="chevron" aria-hidden="true" />
              )}
            </button>
            {open && (
              <ul class="lesson-list" id={lessonsId}>
                {upTo(core.lessonCount).map((lesson) => {
                  const locked = !unlocked(level, lesson);
                  const current = selected && lesson === props.selectedLesson;
                  const notes = core
                    .lessonNoteSet(level, core.lessonById(lesson))
                    .map((degree) =>
                      core.degreeLabel(
                        degree,
                        props.noteNomenclature,
                        props.labelKey ?? props.trainingParameters.key,
                        mode,
                      ),
                    )
                    .join(', ');
                  return (
                    <li key={lesson}>
                      <button
                        type="button"
                        class={`lesson-line${locked ? ' lesson-locked' : ''}${current ? ' lesson-current' : ''}`}
                        // Locked lessons stay focusable, so a keyboard user also learns why.
                        aria-disabled={locked ? 'true' : undefined}
                        aria-current={current ? 'true' : undefined}
                        title={locked ? t('lessonLocked') : undefined}
                        onClick={() => !locked && props.onSelect(level, lesson)}
                      >
                        {locked && <Lock size={12} class="lock-icon" aria-hidden="true" />}
                        <span class="lesson-name">
                          {t('lesson')} {lesson}:
                        </span>{' '}
                        {notes}
                      </button>
                    </li>
                  );
                })}
              </ul>
            )}
          </div>
        );
      })}
    </div>
  );
}
