// The single-instance endpoint: one per user and display, in a folder only the user can enter,
// talking only to processes of the same user, and never held open by a silent or crowding peer.
// A later launch (the real program) waits for a busy instance and never takes its endpoint.
#include <gtest/gtest.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <csignal>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "QtPrinters.h"
#include "app/shell/SingleInstance.h"
#include "support/AppLaunch.h"
#include "support/TempDir.h"

namespace {
constexpr uid_t kNobody = 65534;

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Runs `body` in a child process that has become the user "nobody"; returns its exit status.
template <typename Body>
int runAsNobody(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(90);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    return address;
}
}  // namespace

TEST(SingleInstance, EachDisplayHasItsOwnEndpoint) {
    const QString folder = QStringLiteral("/run/user/1000");
    struct Case {
        QString display, wayland, expected;
    };
    const Case cases[] = {
        {":0", "", "/run/user/1000/gridwren-x11-_0"},
        {":0.1", "", "/run/user/1000/gridwren-x11-_0"},  // another screen of the same server
        {":91", "", "/run/user/1000/gridwren-x11-_91"},
        {"localhost:10.0", "", "/run/user/1000/gridwren-x11-localhost_10"},
        {"", "wayland-0", "/run/user/1000/gridwren-wayland-wayland-0"},
        {":1", "wayland-0", "/run/user/1000/gridwren-x11-_1"},
        {"", "", "/run/user/1000/gridwren-nodisplay"},
        {"../../etc/x", "", "/run/user/1000/gridwren-x11-.._.._etc_x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SingleInstance::serverNameFor(folder, c.display, c.wayland), c.expected)
            << c.display.toStdString() << c.wayland.toStdString();
    }
    // A long name is hashed so the socket path stays short; different displays stay apart.
    const QString longA = SingleInstance::serverNameFor(folder, QString(200, u'a') + ":1", {});
    const QString longB = SingleInstance::serverNameFor(folder, QString(200, u'a') + ":2", {});
    EXPECT_LT(longA.size(), 100);
    EXPECT_NE(longA, longB);
}

// Sets environment variables for one test and puts the old values back.
class EnvironmentScope {
public:
    explicit EnvironmentScope(std::initializer_list<const char*> names) {
        for (const char* name : names) saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~EnvironmentScope() {
        for (const auto& [name, wasSet, value] : saved_) {
            if (wasSet) {
                qputenv(name, value);
            } else {
                qunsetenv(name);
            }
        }
    }

private:
    std::vector<std::tuple<const char*, bool, QByteArray>> saved_;
};

TEST(SingleInstance, DefaultEndpointLiesInAPrivateFolderAndFollowsTheDisplay) {
    EnvironmentScope environment({"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"});
    qunsetenv("WAYLAND_DISPLAY");
    TempDir dir;
    const std::filesystem::path runtime = dir.path() / "runtime";
    std::filesystem::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    qputenv("DISPLAY", ":42");
    const QString first = SingleInstance::defaultServerName();
    qputenv("DISPLAY", ":43");
    const QString second = SingleInstance::defaultServerName();
    EXPECT_EQ(first, QString::fromStdString((runtime / "gridwren-x11-_42").string()));
    EXPECT_NE(first, second);

    // A runtime folder open to others is not used: the endpoint moves to a folder of our own.
    ::chmod(runtime.c_str(), 0755);
    const QString fallback = SingleInstance::defaultServerName();
    EXPECT_FALSE(fallback.startsWith(QString::fromStdString(runtime.string())));
    ASSERT_FALSE(fallback.isEmpty());
    const std::filesystem::path own = std::filesystem::path(fallback.toStdString()).parent_path();
    EXPECT_EQ(modeOf(own), 0700u);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::defaultServerName(), fallback);
}

TEST(SingleInstance, PrivateFolderIsCreatedClosedAndRefusedWhenOthersCanEnterOrItIsALink) {
    TempDir dir;
    const std::filesystem::path fresh = dir.path() / "fresh";
    EXPECT_TRUE(SingleInstance::ensurePrivateFolder(QString::fromStdString(fresh.string())));
    EXPECT_EQ(modeOf(fresh), 0700u);

    const std::filesystem::path open = dir.path() / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    EXPECT_FALSE(SingleInstance::ensurePrivateFolder(QString::fromStdString(open.string())));

    const std::filesystem::path link = dir.path() / "link";
    std::filesystem::create_directory_symlink(fresh, link);
    EXPECT_FALSE(SingleInstance::ensurePrivateFolder(QString::fromStdString(link.string())));

    if (getuid() == 0) {
        const std::filesystem::path foreign = dir.path() / "foreign";
        std::filesystem::create_directory(foreign);
        ::chmod(foreign.c_str(), 0700);
        ASSERT_EQ(::chown(foreign.c_str(), kNobody, kNobody), 0);
        EXPECT_FALSE(SingleInstance::ensurePrivateFolder(QString::fromStdString(foreign.string())));
    }
}

TEST(SingleInstance, FilesAreNeverHandedToAnotherUsersEndpoint) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to run a listener as another user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const std::string path = (dir.path() / "taken").string();
    int received[2];
    ASSERT_EQ(pipe(received), 0);
    // Another user got there first and listens, ready to read what we send.
    std::thread listener([&] {
        const int status = runAsNobody([&] {
            // Bound under another name and moved into place once listening, so the path never
            // shows a socket that refuses connections; and never waiting for ever on accept.
            const int server = socket(AF_UNIX, SOCK_STREAM, 0);
            const std::string binding = path + ".binding";
            const sockaddr_un address = addressOf(binding);
            if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 10;
            ::chmod(binding.c_str(), 0777);
            if (listen(server, 4) != 0) return 11;
            if (::rename(binding.c_str(), path.c_str()) != 0) return 12;
            pollfd waiting{server, POLLIN, 0};
            if (poll(&waiting, 1, 10'000) != 1) return 13;
            const int peer = accept(server, nullptr, nullptr);
            char bytes[256];
            const ssize_t got = read(peer, bytes, sizeof bytes);
            if (got > 0) (void)!write(received[1], bytes, static_cast<size_t>(got));
            return 0;
        });
        EXPECT_EQ(status, 0);
        close(received[1]);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(path); }));
    EXPECT_EQ(SingleInstance(QString::fromStdString(path))
                  .forwardToRunningInstance({QUrl::fromLocalFile(QStringLiteral("/home/me/secret.csv"))}, 1000),
              SingleInstance::Forward::noAnswer);
    listener.join();
    char bytes[256];
    EXPECT_EQ(read(received[0], bytes, sizeof bytes), 0);  // nothing reached the other user
    close(received[0]);
}

TEST(SingleInstance, ConnectionsOfAnotherUserAreDropped) {
    if (getuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    const QString name = QString::fromStdString((dir.path() / "instance").string());
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    ::chmod(name.toLocal8Bit().constData(), 0777);  // as if the socket's mode did not protect it
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    std::atomic<int> status = -1;
    std::thread other([&] {
        status = runAsNobody([&] {
            const int client = socket(AF_UNIX, SOCK_STREAM, 0);
            const sockaddr_un address = addressOf(name.toStdString());
            if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 20;
            const char message[] = "file:///etc/shadow\n\n";
            (void)!write(client, message, sizeof message - 1);
            char answer[8];
            return read(client, answer, sizeof answer) > 0 ? 21 : 0;  // no "ok" for a stranger
        });
    });
    const bool done = QTest::qWaitFor([&] { return status != -1; }, 5000);
    other.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(received.size(), 0);
}

TEST(SingleInstance, SilentConnectionsTimeOutAndOnlyAFewMayBeOpen) {
    TempDir dir;
    const QString name = QString::fromStdString((dir.path() / "instance").string());
    SingleInstance running(name);
    running.setIdleTimeout(300);
    ASSERT_TRUE(running.listen());
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < SingleInstance::maxOpenConnections + 3; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(name);
        ASSERT_TRUE(silent.back()->waitForConnected(1000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.openConnections() == SingleInstance::maxOpenConnections; }));
    QTest::qWait(50);
    EXPECT_EQ(running.openConnections(), SingleInstance::maxOpenConnections);  // the rest were refused
    EXPECT_TRUE(QTest::qWaitFor([&] { return running.openConnections() == 0; }, 3000));
    for (auto& socket : silent) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket->state() == QLocalSocket::UnconnectedState; }, 2000));
    }

    // The endpoint still serves a proper launch afterwards.
    QList<QUrl> got;
    QObject::connect(&running, &SingleInstance::urlsReceived, [&](const QList<QUrl>& urls) { got = urls; });
    std::atomic<int> forwarded = -1;
    std::thread second([&] {
        forwarded = SingleInstance(name).forwardToRunningInstance({QUrl::fromLocalFile("/data/a.csv")}) ==
                            SingleInstance::Forward::handedOver
                        ? 1
                        : 0;
    });
    const bool answered = QTest::qWaitFor([&] { return forwarded != -1; }, 5000);
    second.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(forwarded, 1);
    EXPECT_EQ(got, QList<QUrl>{QUrl::fromLocalFile("/data/a.csv")});
}

namespace {
ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::lstat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}
}  // namespace

TEST(SingleInstance, OnlyAnEndpointThatRefusesConnectionsIsReplaced) {
    TempDir dir;
    const QString name = QString::fromStdString((dir.path() / "instance").string());
    // A crashed instance leaves its socket file behind: bound, nobody listening.
    const int left = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(name.toStdString());
    ASSERT_EQ(bind(left, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(left);
    EXPECT_TRUE(SingleInstance::isStale(name));
    SingleInstance first(name);
    ASSERT_TRUE(first.listen());

    // A live endpoint stays, and keeps answering.
    const ino_t before = inodeOf(name);
    EXPECT_FALSE(SingleInstance::isStale(name));
    SingleInstance second(name);
    EXPECT_FALSE(second.listen());
    EXPECT_EQ(inodeOf(name), before);
    QSignalSpy received(&first, &SingleInstance::urlsReceived);
    EnvironmentScope environment({"XDG_ACTIVATION_TOKEN"});
    qputenv("XDG_ACTIVATION_TOKEN", "kwin-42 a/b");  // the launch's token travels with its files
    std::atomic<int> forwarded = -1;
    std::thread third([&] {
        forwarded = static_cast<int>(SingleInstance(name).forwardToRunningInstance({QUrl::fromLocalFile("/a.csv")}));
    });
    const bool answered = QTest::qWaitFor([&] { return forwarded != -1; }, 5000);
    third.join();
    ASSERT_TRUE(answered);
    EXPECT_EQ(forwarded, static_cast<int>(SingleInstance::Forward::handedOver));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile("/a.csv")});
    EXPECT_EQ(received.at(0).at(1).toString(), "kwin-42 a/b");
}

TEST(SingleInstance, AListWhoseLaunchGaveUpIsNotOpenedAgain) {
    TempDir dir;
    const QString name = QString::fromStdString((dir.path() / "instance").string());
    SingleInstance running(name);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    // The instance's event loop is held up longer than the launch waits; the launch then opens
    // the file in a window of its own.
    SingleInstance::Forward outcome = SingleInstance::Forward::handedOver;
    std::thread([&] {
        outcome = SingleInstance(name).forwardToRunningInstance({QUrl::fromLocalFile("/a.csv")}, 300);
    }).join();
    EXPECT_EQ(outcome, SingleInstance::Forward::noAnswer);
    QTest::qWait(300);  // the queued connection and its list reach the instance now
    EXPECT_EQ(received.size(), 0);
}

TEST(SingleInstance, AStoppedInstanceKeepsItsEndpointAndTakesTheFilesWhenItGoesOn) {
    TempDir dir;
    const std::filesystem::path runtime = dir.path() / "runtime";
    const QString endpoint = AppLaunch::endpointIn(runtime);
    AppLaunch first(runtime, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return SingleInstance::isStale(endpoint) == false; }, 15000));
    const ino_t before = inodeOf(endpoint);

    // The running window is stopped for 3 s, longer than any single wait of the hand-over.
    ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
    AppLaunch second(runtime, {QString::fromStdString(dir.write("b.csv", "a\n1\n"))});
    EXPECT_FALSE(second.waitForExit(3000).has_value());
    ::kill(static_cast<pid_t>(first.processId()), SIGCONT);
    EXPECT_EQ(second.waitForExit(10000), 0);  // handed over, no window of its own
    EXPECT_TRUE(first.isRunning());
    EXPECT_EQ(inodeOf(endpoint), before);

    // The first window still receives later launches.
    AppLaunch third(runtime, {QString::fromStdString(dir.write("c.csv", "a\n2\n"))});
    EXPECT_EQ(third.waitForExit(10000), 0);
}

TEST(SingleInstance, AnInstanceCrowdedBySilentConnectionsStillTakesTheFiles) {
    TempDir dir;
    const std::filesystem::path runtime = dir.path() / "runtime";
    ASSERT_TRUE(SingleInstance::ensurePrivateFolder(QString::fromStdString(runtime.string())));
    const QString endpoint = AppLaunch::endpointIn(runtime);
    SingleInstance running(endpoint);
    ASSERT_TRUE(running.listen());
    QList<QUrl> received;
    QObject::connect(&running, &SingleInstance::urlsReceived, [&](const QList<QUrl>& urls) { received = urls; });

    // Ten peers connect and say nothing: every slot is taken until they time out (3 s).
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    for (int i = 0; i < 10; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        silent.back()->connectToServer(endpoint);
        ASSERT_TRUE(silent.back()->waitForConnected(1000));
    }
    const QString file = QString::fromStdString(dir.write("b.csv", "a\n1\n"));
    AppLaunch second(runtime, {file});
    EXPECT_EQ(second.waitForExit(15000), 0);
    EXPECT_EQ(received, QList<QUrl>{QUrl::fromLocalFile(file)});
}
