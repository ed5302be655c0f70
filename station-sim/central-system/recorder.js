'use strict';
// Every event as one JSON line, on stdout and in the record file.
const fs = require('fs');

class Recorder {
    constructor(file) {
        this.fd = file ? fs.openSync(file, 'a') : null;
    }

    record(event, fields = {}) {
        // Finer than a millisecond, so that a benchmark can time a round trip of about one.
        const time = (performance.timeOrigin + performance.now()) / 1000;
        const line = JSON.stringify({ time, event, ...fields }) + '\n';
        process.stdout.write(line);
        if (this.fd !== null) fs.writeSync(this.fd, line);
    }
}

module.exports = { Recorder };
