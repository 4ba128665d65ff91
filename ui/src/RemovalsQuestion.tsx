// Asked before an export that would remove many of the system's plates:
// "Cancelar" (the default, and Escape), "Ver bajas" (cancels and lists the
// removals) or "Exportar igualmente".
import { useEffect, useRef } from 'preact/hooks';

export type RemovalsAnswer = 'export' | 'cancel' | 'show';

export interface RemovalsQuestionProps {
  question: string;
  onAnswer: (answer: RemovalsAnswer) => void;
}

export function RemovalsQuestion({ question, onAnswer }: RemovalsQuestionProps) {
  const dialogRef = useRef<HTMLDialogElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const dialog = dialogRef.current;
    if (dialog && !dialog.open) dialog.showModal();
    cancelRef.current?.focus();
  }, []);
  return (
    <dialog
      ref={dialogRef}
      class="dates-dialog removals-question"
      role="alertdialog"
      aria-labelledby="removals-question-text"
      onCancel={(event) => {
        event.preventDefault();
        onAnswer('cancel');
      }}
    >
      <p id="removals-question-text">{question}</p>
      <div class="dates-actions">
        <button type="button" class="ghost" onClick={() => onAnswer('show')}>
          Ver bajas
        </button>
        <button type="button" class="ghost" ref={cancelRef} onClick={() => onAnswer('cancel')}>
          Cancelar
        </button>
        <button type="button" class="primary" onClick={() => onAnswer('export')}>
          Exportar igualmente
        </button>
      </div>
    </dialog>
  );
}
