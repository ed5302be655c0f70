'use strict';
// A tiny charge point for smoke tests: connects, sends one call, prints the
// result (or the error) as one JSON line and exits.
//   node boot-client.js URL IDENTITY ACTION PARAMS_JSON
const { RPCClient } = require('ocpp-rpc');

async function main() {
    const [url, identity, action, params] = process.argv.slice(2);
    // Not strict: the client must be able to send what the server should refuse.
    const client = new RPCClient({ endpoint: url, identity, protocols: ['ocpp1.6'], reconnect: false });
    await client.connect();
    try {
        const result = await client.call(action, JSON.parse(params));
        console.log(JSON.stringify({ result }));
    } catch (error) {
        console.log(JSON.stringify({ error: error.rpcErrorCode || error.message }));
    }
    await client.close();
}

main().catch((error) => {
    console.log(JSON.stringify({ error: error.message }));
    process.exit(1);
});
