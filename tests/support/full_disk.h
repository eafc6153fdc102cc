#pragma once

// A small tmpfs for tests of what the program does when a disk is full or read-only. Mounting
// needs a private mount namespace, so such a test runs itself again in a child process under
// `unshare --mount` (root only) and reports the child's outcome:
//
//     TEST(FullDisk, Something) {
//         if (!test::inPrivateMounts())
//             return test::runInPrivateMounts(); // skips, with the reason, where it cannot
//         test::FakeServices services;
//         test::SmallDisk disk(services.directories.root.path());
//         ... files that are there before ...
//         disk.fill();
//         ... the writes under test ...
//     }

#include <QString>

namespace vesk::test {

// Whether this process is the child that runInPrivateMounts started.
bool inPrivateMounts();
// Runs the current test in a child process with a private mount namespace and takes over its
// result: a failure of the child fails the test, a child that cannot be started skips it.
void runInPrivateMounts();

// A tmpfs of one MiB mounted over an existing folder (whatever was in it is hidden meanwhile),
// unmounted again when it goes. Only inside the child of runInPrivateMounts.
class SmallDisk {
public:
    explicit SmallDisk(QString folder);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Takes every free block with a file of its own; with keepFreeBlocks, that many 4 KiB blocks
    // stay free.
    void fill(int keepFreeBlocks = 0);
    // Nothing can be written any more, not even by root.
    void makeReadOnly();

private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace vesk::test
