// The application's wait cursor: the service that long operations of the
// lower modules show while they run (the whole application's cursor, on the
// window thread only; a worker thread's wait shows nothing).
#pragma once

struct QyWaitCursorService;

QyWaitCursorService AppWaitCursorService();
