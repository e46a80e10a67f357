// Runs the Khronos glTF Validator over the files named after the folder it is installed
// in, and prints for each "FILE errors warnings" and then every error and warning.
//   node validate_gltf.js NODE_MODULES_FOLDER FILE...
const fs = require('fs');
const path = require('path');
const validator = require(path.join(process.argv[2], 'gltf-validator'));

(async () => {
  for (const file of process.argv.slice(3)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {uri: file});
    console.log(`${file} ${report.issues.numErrors} ${report.issues.numWarnings}`);
    for (const m of report.issues.messages) {
      if (m.severity <= 1) console.log(`  ${m.code} ${m.pointer || ''}: ${m.message}`);
    }
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
