import type { ComponentChildren } from 'preact';
import { X } from 'lucide-preact';
import { useLanguage } from '../../i18n';
import { useFocusTrap } from './useFocusTrap';
import '../button/button.css';
import './Modal.css';

export interface ModalProps {
  title: string;
  onClose(): void;
  children?: ComponentChildren;
  footer?: ComponentChildren;
}

// A centred modal dialog over a dark backdrop; the backdrop, Escape and the close control all
// close it.
export function Modal({ title, onClose, children, footer }: ModalProps) {
  const { t } = useLanguage();
  const box = useFocusTrap<HTMLDivElement>(onClose);
  return (
    <div
      class="modal-backdrop"
      data-testid="modal-backdrop"
      onMouseDown={(event) => event.target === event.currentTarget && onClose()}
    >
      <div class="modal" role="dialog" aria-modal="true" aria-labelledby="modal-title" ref={box}>
        <div class="modal-header">
          <h2 id="modal-title" class="modal-title">
            {title}
          </h2>
          <button
            type="button"
            class="icon-button modal-close"
            aria-label={t('close')}
            title={t('close')}
            onClick={onClose}
          >
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div class="modal-body">{children}</div>
        {footer && <div class="modal-footer">{footer}</div>}
      </div>
    </div>
  );
}
