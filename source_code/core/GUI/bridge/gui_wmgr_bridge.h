#pragma once
// The toolkit's side of the window manager (wmgr_hooks.h): this bridge implements the hooks
// for drawing, the root controller and focus, and forwards mouse and keys to the dispatcher
// and the commander chain.
//
// Every input hook answers as wmgr_hooks.h states once: 1 when the toolkit took the event.
// Legacy window number 0 makes the floating window manager the root controller; any other
// number leaves no root (the Installer draws nothing else).

// Installs the hooks; call once before the main window opens.
void gui_install_wmgr_hooks();
