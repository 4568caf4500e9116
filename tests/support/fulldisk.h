#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zvq::test {

// A small disk of its own (a tmpfs mounted in a temporary folder) that a test fills up, to
// see what every save does when the disk is full. Mounting needs root, as the tests run
// here and in CI; elsewhere mounted() is false and the test skips.
class FullDisk {
public:
    explicit FullDisk(qint64 bytes = 1024 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    // The disk's folder, ending with '/'.
    QString path() const { return dir_.path() + u'/'; }
    // Takes all the space that is left, then gives back about `spare` bytes.
    void fill(qint64 spare = 0);
    // Gives all the filled space back.
    void empty();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace zvq::test
