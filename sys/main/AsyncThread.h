#ifndef SYS_MAIN_ASYNCTHREAD_H
#define SYS_MAIN_ASYNCTHREAD_H

// The async tic thread: woken every 16 ms by a timerfd (and at least every
// 100 ms should the timer stay silent), it calls zkCommon::AsyncUpdate. It
// is started once after start-up and stopped and joined before the process
// ends, so no tic runs while the services shut down.

// Recoverable error "zkPacketServer::Spawn: CreateWaitableTimer failed" when
// the timer cannot be made.
void Sys_StartAsyncThread();
// Stops the thread and waits for it; nothing when it does not run or when
// called from the thread itself.
void Sys_StopAsyncThread();

#endif
