// The real editor on the message thread while the host's threads work: its
// 50 ms timer reads the meters and the parameters, and its parameter
// attachments follow the values that the audio thread and a restoring host
// thread set, while the editor's callbacks switch slots, load programs and undo.
// Built with VSR_SANITIZER=thread, ThreadSanitizer fails the test on any race in
// the editor's code as well.

#include "ConcurrentHost.h"
#include "EditorFixture.h"

namespace vlm::test
{
using EditorThreadSafety = EditorFixture;

TEST_F (EditorThreadSafety, TheEditorRunsWhileTheHostsThreadsWork)
{
    processor.prepareToPlay (48000.0, ConcurrentHost::maxBlockSize);
    processor.setCurrentProgram (33);
    const auto chunk = saveState (processor);
    ConcurrentHost host (processor, chunk);

    for (int i = 0; i < 40; ++i)
    {
        // The message loop runs the panel's timer and the attachments' updates.
        TestWindow::pumpMessages (25);
        tick();

        if (i % 2 == 0)
            processor.selectSnapshotB();
        else
            processor.selectSnapshotA();

        if (i % 5 == 0)
            processor.loadFactoryPreset (i % 70);

        if (i % 7 == 0)
        {
            processor.applyInitState();
            processor.undo();
            processor.redo();
        }
    }

    host.join();
    EXPECT_TRUE (host.audioWasFinite());
    closeEditor();
    processor.releaseResources();
}
} // namespace vlm::test
