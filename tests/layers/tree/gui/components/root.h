// Stands for a view the behaviour layer must not reach.
#pragma once
