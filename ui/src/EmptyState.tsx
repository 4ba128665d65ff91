// The content area of an empty list: an invitation to import or add rows.
export interface EmptyStateProps {
  onChooseFile: () => void;
}

export function EmptyState({ onChooseFile }: EmptyStateProps) {
  return (
    <div class="empty">
      <div class="empty-mark">
        <img src="/logo.png" alt="Quorel" />
      </div>
      <strong>Importar plantilla LPR</strong>
      <p>
        Arrastra aquí un Excel o CSV, o añade matrículas a mano. El archivo se exporta con el formato del sistema (
        <code>No.</code>, fechas y estado).
      </p>
      <button type="button" class="primary" onClick={onChooseFile}>
        Elegir archivo
      </button>
    </div>
  );
}
