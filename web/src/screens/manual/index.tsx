export { UserManualPage } from './UserManualPage';
