// "Fechas…": a small modal form that sets the start, the end, or both, of
// the selected rows; a side ticked with its field left empty is cleared to
// no limit, an unticked side is left alone. One history step.
import { useEffect, useRef, useState } from 'preact/hooks';
import { fromEditorValue } from './dateEditor';

export interface DatesDialogProps {
  selectedCount: number;
  /** null leaves that side as it is; '' clears it to no limit. */
  onApply: (start: string | null, end: string | null) => void;
  onClose: () => void;
}

export function DatesDialog({ selectedCount, onApply, onClose }: DatesDialogProps) {
  const dialogRef = useRef<HTMLDialogElement>(null);
  // A side changes once it is ticked, or once a date is typed in it.
  const [changeStart, setChangeStart] = useState(false);
  const [changeEnd, setChangeEnd] = useState(false);
  const [start, setStart] = useState('');
  const [end, setEnd] = useState('');

  useEffect(() => {
    const dialog = dialogRef.current;
    if (dialog && !dialog.open) dialog.showModal();
  }, []);

  const apply = (event: Event) => {
    event.preventDefault();
    onApply(changeStart ? fromEditorValue(start) : null, changeEnd ? fromEditorValue(end) : null);
    onClose();
  };

  const rowsText = `${selectedCount} fila${selectedCount === 1 ? '' : 's'} seleccionada${selectedCount === 1 ? '' : 's'}`;
  return (
    <dialog ref={dialogRef} class="dates-dialog" aria-labelledby="dates-title" onClose={onClose}>
      <form method="dialog" onSubmit={apply}>
        <strong id="dates-title">Fechas de {rowsText}</strong>
        <DateSide
          label="Inicio"
          tickText="Cambiar inicio"
          changes={changeStart}
          onChanges={setChangeStart}
          value={start}
          onValue={setStart}
        />
        <DateSide
          label="Fin"
          tickText="Cambiar fin"
          changes={changeEnd}
          onChanges={setChangeEnd}
          value={end}
          onValue={setEnd}
        />
        <p class="dates-hint">Una fecha vacía deja la fila sin límite.</p>
        <div class="dates-actions">
          <button type="button" class="ghost" onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" class="primary" disabled={!changeStart && !changeEnd}>
            Aplicar
          </button>
        </div>
      </form>
    </dialog>
  );
}

interface DateSideProps {
  label: string;
  tickText: string;
  changes: boolean;
  onChanges: (changes: boolean) => void;
  value: string;
  onValue: (value: string) => void;
}

/** One side of the form: its tick box and its date field; typing a date ticks the side. */
function DateSide({ label, tickText, changes, onChanges, value, onValue }: DateSideProps) {
  return (
    <>
      <label class="dates-side">
        <input type="checkbox" checked={changes} onChange={(e) => onChanges(e.currentTarget.checked)} />
        {tickText}
      </label>
      <input
        type="datetime-local"
        step={1}
        aria-label={label}
        value={value}
        onInput={(e) => {
          onValue(e.currentTarget.value);
          onChanges(true);
        }}
      />
    </>
  );
}
