// Folder picker, the small buttons of the main window and the sample files.
