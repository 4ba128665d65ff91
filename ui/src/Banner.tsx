// The message banner: the latest message of an action, until "Cerrar".
export interface BannerProps {
  type: string;
  text: string;
  onClose: () => void;
}

export function Banner({ type, text, onClose }: BannerProps) {
  return (
    <div class={`banner banner-${type}`} role="status">
      <span>{text}</span>
      <button type="button" class="ghost mini" onClick={onClose}>
        Cerrar
      </button>
    </div>
  );
}
