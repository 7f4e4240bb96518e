import { useLanguage } from '../../i18n';
import { Modal } from './Modal';

export interface ConfirmDialogProps {
  title: string;
  message: string;
  confirmLabel: string;
  onConfirm(): void;
  onCancel(): void;
}

// A question before something that cannot be undone; cancelling is the way out by Escape and the backdrop.
export function ConfirmDialog({ title, message, confirmLabel, onConfirm, onCancel }: ConfirmDialogProps) {
  const { t } = useLanguage();
  return (
    <Modal
      title={title}
      onClose={onCancel}
      footer={
        <>
          <button type="button" class="btn btn-outline" onClick={onCancel}>
            {t('cancel')}
          </button>
          <button type="button" class="btn btn-danger" onClick={onConfirm}>
            {confirmLabel}
          </button>
        </>
      }
    >
      <p class="confirm-message">{message}</p>
    </Modal>
  );
}
