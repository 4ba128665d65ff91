// The message banner: the latest message of an action, until "Cerrar"; or
// an offer the user can take with its button (restoring a recovery copy).
export interface BannerProps {
  type: string;
  text: string;
  /** A button that takes the offer; its label says what it does. */
  action?: { label: string; onAction: () => void };
  onClose: () => void;
}

export function Banner({ type, text, action, onClose }: BannerProps) {
  return (
    <div class={`banner banner-${type}`} role="status">
      {text !== '' && <span>{text}</span>}
      {action && (
        <button type="button" class="mini banner-action" onClick={action.onAction}>
          {action.label}
        </button>
      )}
      <button type="button" class="ghost mini" onClick={onClose}>
        Cerrar
      </button>
    </div>
  );
}
