// The process's PIXANE_ variables are the program's environment under node.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) if (name.indexOf('PIXANE_') === 0) ENV[name] = process.env[name];
});
