#include "game/standins/Animator.h"

zkAnimManager animationLib;
zkModelExport modelExporter;
