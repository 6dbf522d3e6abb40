import './styles/app.css';
import { boot } from './boot';

void boot(document.getElementById('root')!);
