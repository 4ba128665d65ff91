// The content area when the search hides every row.
export interface NoMatchStateProps {
  search: string;
}

export function NoMatchState({ search }: NoMatchStateProps) {
  return (
    <div class="empty">
      <strong>Sin coincidencias</strong>
      <p class="no-match">{`Ninguna fila coincide con \u201c${search}\u201d.`}</p>
    </div>
  );
}
