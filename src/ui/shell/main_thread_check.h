#pragma once
// Widgets belong to the main thread. Every entry point of the user interface that a worker could reach by
// mistake checks the calling thread first, so that a stray call fails loudly instead of racing.

namespace qm {

// Raises EInvalidOperation "Control used from a thread other than the main thread" off the main thread
// (once a main thread is set).
void AssertMainThread();

} // namespace qm
