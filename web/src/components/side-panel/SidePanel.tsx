import type { ComponentChildren } from 'preact';
import { X } from 'lucide-preact';
import { useLanguage } from '../../i18n';
import { useFocusTrap } from '../dialog/useFocusTrap';
import '../button/button.css';
import './SidePanel.css';

export interface SidePanelProps {
  title: string;
  onClose(): void;
  children?: ComponentChildren;
}

// A panel sliding in from the left over the page, for narrow windows.
export function SidePanel({ title, onClose, children }: SidePanelProps) {
  const { t } = useLanguage();
  const panel = useFocusTrap<HTMLDivElement>(onClose);
  return (
    <div class="side-panel-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div class="side-panel" role="dialog" aria-modal="true" aria-labelledby="side-panel-title" ref={panel}>
        <div class="side-panel-header">
          <h2 id="side-panel-title" class="side-panel-title">
            {title}
          </h2>
          <button type="button" class="icon-button" aria-label={t('close')} title={t('close')} onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
