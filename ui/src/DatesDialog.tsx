// "Fechas…": a small modal form that sets the start, the end, or both, of
// the selected rows. Each side is left as it is, given a date, or left
// without limit: three explicit choices, so that no empty field can clear a
// date unseen. One history step.
import { useEffect, useRef, useState } from 'preact/hooks';
import { DateTimeField } from './DateTimeField';
import type { DateRule, DateSide } from './dateEditor';

export interface DatesDialogProps {
  selectedCount: number;
  /** How a typed date reads: the core's rule. */
  readDate: DateRule;
  /** null leaves that side as it is; '' clears it to no limit. */
  onApply: (start: string | null, end: string | null) => void;
  onClose: () => void;
}

type Choice = 'keep' | 'date' | 'none';

interface SideState {
  choice: Choice;
  /** The stored text of the date typed or picked ("" until there is a whole one). */
  date: string;
}

/** The side's new text: null to leave it, '' for no limit; undefined while its date is missing. */
function sideResult(side: SideState): string | null | undefined {
  if (side.choice === 'keep') return null;
  if (side.choice === 'none') return '';
  return side.date === '' ? undefined : side.date;
}

export function DatesDialog({ selectedCount, readDate, onApply, onClose }: DatesDialogProps) {
  const dialogRef = useRef<HTMLDialogElement>(null);
  const [start, setStart] = useState<SideState>({ choice: 'keep', date: '' });
  const [end, setEnd] = useState<SideState>({ choice: 'keep', date: '' });

  useEffect(() => {
    const dialog = dialogRef.current;
    if (dialog && !dialog.open) dialog.showModal();
  }, []);

  const startResult = sideResult(start);
  const endResult = sideResult(end);
  const ready = startResult !== undefined && endResult !== undefined && (startResult !== null || endResult !== null);

  const apply = (event: Event) => {
    event.preventDefault();
    if (!ready) return;
    onApply(startResult, endResult);
    onClose();
  };

  const rowsText = `${selectedCount} fila${selectedCount === 1 ? '' : 's'} seleccionada${selectedCount === 1 ? '' : 's'}`;
  return (
    <dialog ref={dialogRef} class="dates-dialog" aria-labelledby="dates-title" onClose={onClose}>
      <form method="dialog" onSubmit={apply}>
        <strong id="dates-title">Fechas de {rowsText}</strong>
        <DateSideChoice title="Inicio" side="start" readDate={readDate} state={start} onState={setStart} />
        <DateSideChoice title="Fin" side="end" readDate={readDate} state={end} onState={setEnd} />
        <div class="dates-actions">
          <button type="button" class="ghost" onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" class="primary" disabled={!ready}>
            Aplicar
          </button>
        </div>
      </form>
    </dialog>
  );
}

interface DateSideChoiceProps {
  title: string;
  side: DateSide;
  readDate: DateRule;
  state: SideState;
  onState: (state: SideState) => void;
}

/** One side of the form: leave it, a date (typing or picking one chooses it), or no limit. */
function DateSideChoice({ title, side, readDate, state, onState }: DateSideChoiceProps) {
  const name = `dates-${side}`;
  const option = (choice: Choice, text: string) => (
    <label class="dates-option">
      <input
        type="radio"
        name={name}
        checked={state.choice === choice}
        onChange={() => onState({ ...state, choice })}
      />
      {text}
    </label>
  );
  return (
    <fieldset class="dates-side">
      <legend>{title}</legend>
      {option('keep', 'No cambiar')}
      <div class="dates-date">
        {option('date', 'Poner la fecha')}
        <DateTimeField
          stored={state.date}
          side={side}
          readDate={readDate}
          label={`${title}: fecha`}
          onChange={(date) => onState({ choice: 'date', date })}
        />
      </div>
      {option('none', 'Dejar sin límite')}
    </fieldset>
  );
}
