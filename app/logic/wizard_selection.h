#pragma once
// The button that ended a wizard step or a wizard dialog. The wizard windows
// (app/tools) answer with it and the setup's sequence rules decide by it.

enum TW2KUserSelection { usCancel, usBack, usNext };
