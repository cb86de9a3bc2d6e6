// What a program settles first, before it opens any file or connection:
// descriptors the starter left closed, and the signals that would otherwise
// end the program without its own ending. Every program of ours calls
// ProcessOpenStandardStreams first thing in main.
#pragma once

// Points every one of descriptors 0, 1 and 2 that is closed at /dev/null. A
// launcher that starts a program with them closed would otherwise let the
// next file or socket the program opens take their number, and whatever a
// library writes to "standard error" would land in it (the X connection,
// say, or the very file a tool is writing).
void ProcessOpenStandardStreams();

// A write to a pipe nobody reads fails with an error instead of killing
// the process.
void ProcessIgnoreBrokenPipe();

// Termination requests (SIGTERM, SIGINT, SIGHUP) are held from here on, in
// this thread and every thread started after it, until
// ProcessOnEndRequest hands them to a handler. Call it before any thread
// starts, so that none of them can be ended by one.
void ProcessHoldEndRequests();

// From now on the first held or new termination request calls `onRequest`
// with `context` on a thread of its own, once; a second request ends the
// process at once, with the status the signal's default would give.
// False when the waiting thread cannot be started.
bool ProcessOnEndRequest(void (*onRequest)(void* context), void* context);
