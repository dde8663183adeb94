import { Dialog } from 'bits-ui';
import CloseButton from './DialogCloseButton.svelte';
import Content from './DialogContent.svelte';

const Root = Dialog.Root;
const Trigger = Dialog.Trigger;
const Close = Dialog.Close;
const Title = Dialog.Title;
const Description = Dialog.Description;

export { Close, CloseButton, Content, Description, Root, Title, Trigger };
