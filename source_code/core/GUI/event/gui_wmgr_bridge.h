#pragma once
// The toolkit's side of the window manager (wmgr_hooks.h): this bridge implements the hooks
// for drawing, the root controller and focus, and forwards mouse and keys to the dispatcher
// and the commander chain.
//
// Return conventions, stated once: the mouse hooks return 1 when the toolkit did NOT consume
// the event (the window manager may use it); the key hooks return 1 when the key WAS handled.
// Legacy window number 0 makes the floating window manager the root controller; any other
// number leaves no root (the Installer draws nothing else).

// Installs the hooks; call once before the main window opens.
void gui_install_wmgr_hooks();
