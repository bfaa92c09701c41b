# The layers of app/, bottom up: each folder and the folders whose headers it
# may include (besides its own, platform/ and lib/). This is the one table:
# the build links by it and scripts/check-layers.py checks every include
# against it; the declared graph must have no cycle.

kor_subsystem(base)
kor_subsystem(settings    USES base)
kor_subsystem(fileio      USES base settings)
kor_subsystem(document    USES base settings fileio)

# The tool subsystems, each over the document model and the tools it builds on.
kor_subsystem(cameraraw   USES base settings fileio document)
kor_subsystem(combine     USES base settings fileio document cameraraw)
kor_subsystem(calibration USES base settings fileio document cameraraw combine)
kor_subsystem(multiscale  USES base settings fileio document combine)
kor_subsystem(filters     USES base settings fileio document multiscale)
kor_subsystem(brightness  USES base settings fileio document filters multiscale)
kor_subsystem(photometry  USES base settings fileio document brightness)
kor_subsystem(autoprocess USES base settings fileio document cameraraw calibration combine brightness)
kor_subsystem(stacking    USES base settings fileio document autoprocess calibration cameraraw combine)
kor_subsystem(astrometry  USES base settings fileio document brightness photometry)
kor_subsystem(extraction  USES base settings fileio document astrometry brightness calibration photometry)
kor_subsystem(seriesphot  USES base settings fileio document calibration extraction photometry)
kor_subsystem(mmt         USES base settings fileio document astrometry brightness calibration photometry seriesphot)
kor_subsystem(calculators USES base settings fileio document photometry)
kor_subsystem(geometry    USES base settings fileio document astrometry autoprocess brightness calculators calibration filters stacking)
kor_subsystem(pixeltools  USES base settings fileio document calculators multiscale)
kor_subsystem(colour      USES base settings fileio document brightness geometry pixeltools)
kor_subsystem(series      USES base settings fileio document autoprocess calibration multiscale)
kor_subsystem(synthetic   USES base settings fileio document astrometry)

# The main window, menus and toolbar, dispatch, start-up and the image
# commands: the top, over every subsystem. main.cpp uses the shell alone.
kor_subsystem(shell       USES base settings fileio document
  cameraraw combine calibration multiscale filters brightness photometry autoprocess stacking
  astrometry extraction seriesphot mmt calculators geometry pixeltools colour series synthetic)
