/*
 * Buffers key and mouse samples between the code that produces them and the code that polls them.
 * Writers append to a ring under the lock; a poll moves the pending samples into a plain array
 * with a count, and the get calls read that array by index. Each poll replaces the previous batch
 * of its device, so a batch has to be read before the next poll. Reading a key sample can also
 * queue a system event.
 */
#include "sys/sdl/InputRings.h"

#include "sys/platform/CommonPlatform.h"
#include "sys/events/EventQueue.h"
#include "framework/input/KeyNumbers.h"
#include "sys/sdl/Controllers.h"
#include "sys/threads/Threads.h"

namespace {

template <typename Entry>
class zkSampleRing {
public:
    // Caller holds critical section 1.
    void Write(const Entry& entry) {
        const int next = (head + 1) % INPUT_RING_SIZE;
        // Equal indexes mean an empty ring, so head must not catch up with tail. With head 511 and
        // tail 0, next is 0: tail moves to 1 and the sample in slot 0 is given up.
        if (next == tail) {
            tail = (tail + 1) % INPUT_RING_SIZE;
        }
        entries[head] = entry;
        head = next;
    }
    // Caller holds critical section 1.
    int Drain(Entry* out) {
        int count = 0;
        while (tail != head && count < INPUT_RING_SIZE) {
            out[count++] = entries[tail];
            tail = (tail + 1) % INPUT_RING_SIZE;
        }
        return count;
    }
    void Clear() { head = tail = 0; }

private:
    Entry entries[INPUT_RING_SIZE] = {};
    int head = 0;
    int tail = 0;
};

struct zkKeySample {
    int key;
    bool down;
};

struct zkMouseSample {
    int action;
    int value;
};

zkSampleRing<zkKeySample> keyRing;
zkSampleRing<zkMouseSample> mouseRing;
zkKeySample keyPoll[INPUT_RING_SIZE];
zkMouseSample mousePoll[INPUT_RING_SIZE];
int keyPollCount = 0;
int mousePollCount = 0;

}  // namespace

bool Sys_KeyReachesQueueOnlyByPoll(int key) {
    return key == K_ALT || key == K_CTRL || key == K_PRINTSCREEN || key == K_RIGHTALT;
}

void Sys_WriteKeySample(int key, bool down) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ONE);
    keyRing.Write({key, down});
}

void Sys_WriteMouseSample(int action, int value) {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ONE);
    mouseRing.Write({action, value});
}

int Sys_PollKeySamples() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ONE);
    keyPollCount = keyRing.Drain(keyPoll);
    return keyPollCount;
}

int Sys_GetKeySample(int n, int& key, bool& down) {
    if (n < 0 || n >= keyPollCount) {
        key = 0;
        down = false;
        return 0;
    }
    key = keyPoll[n].key;
    down = keyPoll[n].down;
    if (Sys_KeyReachesQueueOnlyByPoll(key)) {
        // The event is queued on each read, so reading an entry twice in one batch queues it
        // twice.
        Sys_QueEvent(0, SE_KEY, key, down ? 1 : 0, 0, nullptr);
    }
    return key;
}

int Sys_PollMouseSamples() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ONE);
    mousePollCount = mouseRing.Drain(mousePoll);
    return mousePollCount;
}

bool Sys_GetMouseSample(int n, int& action, int& value) {
    if (n < 0 || n >= mousePollCount) {
        return false;
    }
    action = mousePoll[n].action;
    value = mousePoll[n].value;
    // An empty wheel sample still fills the outputs; only the result tells it apart.
    return !(action == MOUSE_ACTION_WHEEL && value == 0);
}

void Sys_ClearInputRings() {
    const zkCriticalSectionScope lock(CRITICAL_SECTION_ONE);
    keyRing.Clear();
    mouseRing.Clear();
    // The poll arrays keep their old entries; the zero counts put them out of reach.
    keyPollCount = 0;
    mousePollCount = 0;
    Sys_ClearJoystickAxisPoll();
}
