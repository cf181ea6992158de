#include "game/standins/Thread.h"

ZK_CLASS_DECLARATION(zkClass, zkThread)
ZK_END_CLASS

zkLinkList<zkThread> zkThread::threadList;

zkThread::zkThread() {
    threadNode.SetOwner(this);
    threadNode.AddToEnd(threadList);
}

zkThread::zkThread(const zkScriptFunction* func) : zkThread() { function = func; }

zkThread::~zkThread() { threadNode.Remove(); }

void zkThread::KillThreads() {
    while (zkThread* thread = threadList.Next()) {
        delete thread;
    }
}

void zkThread::DelayedStart(int delay) {
    if (autoRemove) {
        PostEventMS(&EV_Remove, delay < 0 ? 0 : delay);
    }
}
