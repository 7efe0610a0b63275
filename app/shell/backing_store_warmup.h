#pragma once
// A window's frames are painted into its backing store, an image as large as the window. Its
// memory comes from the system a page at a time, as the first frame fills the window's background:
// a page fault for every few rows, which on a virtual machine made up a tenth of the start. Made
// and mapped in one call when the window is first exposed (its size is final then), the same
// pages cost about half. Nothing painted changes: the frame is drawn into the same image.
class QWidget;

// Prepares `window`'s backing store at its first exposure.
void warmBackingStoreOnFirstExpose(QWidget* window);
