#pragma once
// What the recorder thread tells the user interface. Implementations post to the interface
// thread and return at once: the recorder never waits for the interface.
class RecorderNotifier {
public:
    virtual ~RecorderNotifier() = default;
    // The file is being finished: show the processing notice and the wait cursor.
    virtual void processingStarted() = 0;
    // The file is closed: restore the cursor and close the notice.
    virtual void processingEnded() = 0;
};
