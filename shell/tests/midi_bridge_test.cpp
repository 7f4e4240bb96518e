#include "midi_bridge.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <map>
#include <mutex>
#include <thread>

#include "captured_log.h"
#include "page_bridge.h"

namespace pimlow::shell {
namespace {

using namespace std::chrono_literals;

// Stands in for the sequencer: the test plugs inputs in and out and plays them from a thread of
// their own, as the sequencer's inputs do.
class FakeSource : public MidiSource {
public:
    struct State {
        std::mutex lock;
        QStringList plugged;
        std::map<QString, Receiver> opened;
        QStringList refused;  // inputs that fail to open
    };
    explicit FakeSource(std::shared_ptr<State> state) : state_(std::move(state)) {}

    QStringList inputs() override {
        std::lock_guard guard(state_->lock);
        return state_->plugged;
    }
    bool open(const QString& input, Receiver receiver) override {
        std::lock_guard guard(state_->lock);
        if (state_->refused.contains(input)) return false;
        state_->opened[input] = std::move(receiver);
        return true;
    }
    void close(const QString& input) override {
        std::lock_guard guard(state_->lock);
        state_->opened.erase(input);
    }

private:
    std::shared_ptr<State> state_;
};

void play(FakeSource::State& state, const QString& input, std::vector<unsigned char> message) {
    std::thread([&state, input, message] {
        std::lock_guard guard(state.lock);
        state.opened.at(input)(message);
    }).join();
}

template <class Done>
bool processEventsUntil(Done done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(MidiBridge, HandsThePageWhatKeyboardsSendAndNamesThoseConnected) {
    testing::CapturedLog log;
    auto state = std::make_shared<FakeSource::State>();
    state->plugged = {"Keystation 49:Keystation 49 MIDI 1 20:0"};
    MidiBridge bridge(std::make_unique<FakeSource>(state), 1h);  // the test looks for inputs itself
    QUrl page(QStringLiteral("http://127.0.0.1:47100/"));
    PageBridge pageBridge(
        QStringLiteral("main"), [&] { return page; }, [](const QUrl&) { return true; }, [] {}, log.logger());
    pageBridge.setMidiInputs(bridge.inputs());
    QObject::connect(&bridge, &MidiBridge::inputsChanged, &pageBridge, &PageBridge::setMidiInputs);
    QObject::connect(&bridge, &MidiBridge::message, &pageBridge, &PageBridge::passMidiMessage);
    std::vector<QVariantList> told;
    QObject::connect(&pageBridge, &PageBridge::midiMessage, [&](const QVariantList& m) { told.push_back(m); });

    EXPECT_EQ(pageBridge.midiInputs(), QStringList{"Keystation 49 MIDI 1"});

    // Every message crosses as it is: the core alone decides that a note-on answers. System
    // exclusive messages, which the page was not granted, do not.
    play(*state, state->plugged[0], {0x90, 60, 100});
    play(*state, state->plugged[0], {0x80, 60, 0});
    play(*state, state->plugged[0], {0xB0, 7, 100});
    play(*state, state->plugged[0], {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    play(*state, state->plugged[0], {0xF8});
    play(*state, state->plugged[0], {0x93, 64, 0});
    ASSERT_TRUE(processEventsUntil([&] { return told.size() == 5; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, (std::vector<QVariantList>{{0x90, 60, 100}, {0x80, 60, 0}, {0xB0, 7, 100}, {0xF8}, {0x93, 64, 0}}));

    // Plugged in later: heard and named once the bridge looks again; one that cannot be opened is not named.
    {
        std::lock_guard guard(state->lock);
        state->plugged << "Roland A-49:Roland A-49 MIDI 1 24:0"
                       << "Broken:Broken 1 28:0";
        state->refused << "Broken:Broken 1 28:0";
    }
    bridge.lookForInputs();
    EXPECT_EQ(pageBridge.midiInputs(), (QStringList{"Keystation 49 MIDI 1", "Roland A-49 MIDI 1"}));
    play(*state, "Roland A-49:Roland A-49 MIDI 1 24:0", {0x91, 67, 90});
    ASSERT_TRUE(processEventsUntil([&] { return told.size() == 6; }));

    // Unplugged: closed and no longer named.
    {
        std::lock_guard guard(state->lock);
        state->plugged.removeFirst();
    }
    bridge.lookForInputs();
    EXPECT_EQ(pageBridge.midiInputs(), QStringList{"Roland A-49 MIDI 1"});
    EXPECT_EQ(state->opened.count("Keystation 49:Keystation 49 MIDI 1 20:0"), 0U);

    // A page from elsewhere hears nothing.
    page = QUrl(QStringLiteral("https://elsewhere.example/"));
    play(*state, "Roland A-49:Roland A-49 MIDI 1 24:0", {0x91, 67, 90});
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 6U);
    EXPECT_TRUE(pageBridge.midiInputs().isEmpty());
    EXPECT_FALSE(pageBridge.midiSequencer());

    // Without a sequencer the page is told so, once.
    page = QUrl(QStringLiteral("http://127.0.0.1:47100/"));
    int changes = 0;
    QObject::connect(&pageBridge, &PageBridge::midiSequencerChanged, [&] { ++changes; });
    EXPECT_TRUE(pageBridge.midiSequencer());
    pageBridge.setMidiSequencer(false);
    pageBridge.setMidiSequencer(false);
    EXPECT_FALSE(pageBridge.midiSequencer());
    EXPECT_EQ(changes, 1);
}

TEST(MidiBridge, NamesInputsAsAPlayerKnowsThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"Keystation 49:Keystation 49 MIDI 1 20:0", "Keystation 49 MIDI 1"},
        {"USB Midi:USB Midi MIDI 1 128:0", "USB Midi MIDI 1"},
        {"Digital Piano", "Digital Piano"},
        {"Odd:  24:1", "Odd:"},
    };
    for (const auto& [sequencer, shown] : cases) EXPECT_EQ(midiInputName(sequencer), shown) << sequencer;
}

TEST(MidiBridge, WithoutASequencerTheShellSaysSoAndGoesOn) {
    testing::CapturedLog log;
    auto source = openAlsaMidiSource(*log.logger());
    if (QFileInfo::exists(QStringLiteral("/dev/snd/seq"))) {
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(log.startingWith("MIDI keyboards: listening to the ALSA sequencer").size(), 1U);
        MidiBridge bridge(std::move(source), 1h);  // opens whatever is plugged in, and closes it
        return;
    }
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(log.startingWith("MIDI keyboards: no ALSA sequencer (/dev/snd/seq)").size(), 1U);
}

}  // namespace
}  // namespace pimlow::shell
